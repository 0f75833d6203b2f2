# Runs kelvara-gen on one broken input and expects a refusal: a non-zero
# exit and the reason on stderr.
#   -DGEN= -DSOURCE_DIR= -DCONFIG= -DSETTINGS= -DWORK= -DCASE= -DEXPECT=
set(config "${CONFIG}")
set(dist "${SOURCE_DIR}/tests/fixtures/dist")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${CONFIG}" text)

if(CASE STREQUAL "no_main")
  string(REPLACE "\"windows\": [" "\"windows\": [],\n    \"unusedWindows\": [" text "${text}")
elseif(CASE STREQUAL "duplicate_key")
  string(REPLACE "\"default-src\": \"'self'\"," "\"default-src\": \"'self'\",\n        \"default-src\": \"'self'\"," text "${text}")
elseif(CASE STREQUAL "invalid_json")
  # A quote in a build setting, substituted into the real template.
  set(KELVARA_VERSION 0.2.1)
  set(KELVARA_PUBLISHER "Dornwick \"Software")
  configure_file("${SOURCE_DIR}/context/kelvara.conf.json.in" "${WORK}/substituted.json" @ONLY)
  file(READ "${WORK}/substituted.json" text)
elseif(CASE STREQUAL "short_pubkey")
  # 151 characters of base64.
  string(REPEAT "A" 151 key)
  string(REGEX REPLACE "\"pubkey\": \"[^\"]*\"" "\"pubkey\": \"${key}\"" text "${text}")
elseif(CASE STREQUAL "two_inline_scripts")
  set(dist "${SOURCE_DIR}/tests/gen/cases/two-scripts")
elseif(CASE STREQUAL "no_inline_script")
  set(dist "${SOURCE_DIR}/tests/gen/cases/no-script")
elseif(CASE STREQUAL "empty_dist")
  set(dist "${WORK}/empty")
  file(MAKE_DIRECTORY "${dist}")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
if(text STREQUAL "")
  message(FATAL_ERROR "no configuration text")
endif()
file(WRITE "${WORK}/config.json" "${text}")

execute_process(
  COMMAND "${GEN}" --config "${WORK}/config.json" --acl "${SOURCE_DIR}/context/acl.json"
          --dist "${dist}" --icon "${SOURCE_DIR}/icons/32x32.png"
          --internals "${SOURCE_DIR}/platform/internals.js"
          --settings "${SETTINGS}" --out "${WORK}/out"
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "${CASE}: kelvara-gen succeeded")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "${CASE}: stderr does not match \"${EXPECT}\":\n${err}")
endif()
if(EXISTS "${WORK}/out/app_context.cpp")
  message(FATAL_ERROR "${CASE}: outputs were written")
endif()
message(STATUS "${CASE}: ${err}")
