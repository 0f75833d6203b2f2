# Runs the settings check in a cmake of its own on one set of build settings
# and expects a refusal (a non-zero exit, the reason on stderr) or the values
# the build goes on with.
#   -DCHECK=<cmake/settings_check.cmake> -DWORK=<folder> -DCASE=<name>
cmake_minimum_required(VERSION 3.25)
set(key -DKELVARA_ANALYTICS_KEY=phc_0123456789)
set(host -DKELVARA_ANALYTICS_HOST=https://eu.i.example.com)
set(site -DKELVARA_SITE_BASE_URL=https://kelvara.example.org)
set(refused "")
set(derived "")
if(CASE STREQUAL "key_without_host")
  set(args ${key} ${site})
  set(refused "KELVARA_ANALYTICS_KEY needs KELVARA_ANALYTICS_HOST")
elseif(CASE STREQUAL "key_without_site")
  set(args ${key} ${host})
  set(refused "KELVARA_ANALYTICS_KEY needs KELVARA_SITE_BASE_URL")
elseif(CASE STREQUAL "site_with_path")
  set(args ${key} ${host} -DKELVARA_SITE_BASE_URL=https://example.org/kelvara/)
  set(refused "the site's address without a path")
elseif(CASE STREQUAL "site_not_https")
  set(args -DKELVARA_SITE_BASE_URL=http://kelvara.example.org)
  set(refused "only https addresses are allowed")
elseif(CASE STREQUAL "slashes_stripped")
  set(args ${key} -DKELVARA_ANALYTICS_HOST=https://eu.i.example.com/
           -DKELVARA_SITE_BASE_URL=https://kelvara.example.org//
           "-DKELVARA_ANALYTICS_CSP_ORIGINS=https://us.i.example.com")
  set(derived "site=https://kelvara.example.org\nhost=https://eu.i.example.com\n"
              "connect=[ https://eu.i.example.com https://us.i.example.com]\n")
elseif(CASE STREQUAL "origin_listed_once")
  set(args ${key} ${site} -DKELVARA_ANALYTICS_HOST=https://eu.i.example.com/ingest
           "-DKELVARA_ANALYTICS_CSP_ORIGINS=https://us.i.example.com  https://eu.i.example.com")
  set(derived "site=https://kelvara.example.org\nhost=https://eu.i.example.com/ingest\n"
              "connect=[ https://eu.i.example.com https://us.i.example.com]\n")
elseif(CASE STREQUAL "nothing_set")
  set(args)
  set(derived "site=\nhost=\nconnect=[]\n")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
string(JOIN "" derived ${derived})

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/probe.cmake" "cmake_minimum_required(VERSION 3.25)
include(\"${CHECK}\")
file(WRITE \"${WORK}/derived.txt\"
  \"site=\${KELVARA_SITE_BASE_URL}\\nhost=\${KELVARA_ANALYTICS_HOST}\\nconnect=[\${KELVARA_CONNECT_SRC_EXTRA}]\\n\")
")
execute_process(COMMAND "${CMAKE_COMMAND}" ${args} -P "${WORK}/probe.cmake"
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)

if(NOT refused STREQUAL "")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${CASE}: the settings were taken")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${err}")  # messages come wrapped
  string(FIND "${flat}" "${refused}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${CASE}: stderr does not hold \"${refused}\":\n${err}")
  endif()
  if(EXISTS "${WORK}/derived.txt")
    message(FATAL_ERROR "${CASE}: the check went on after refusing")
  endif()
else()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CASE}: refused:\n${err}")
  endif()
  file(READ "${WORK}/derived.txt" got)
  if(NOT got STREQUAL derived)
    message(FATAL_ERROR "${CASE}: derived\n${got}\ninstead of\n${derived}")
  endif()
endif()
