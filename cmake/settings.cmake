# Build settings: CMake cache variables, empty by default, so a build without
# them sends nothing anywhere.
#
# KELVARA_TEST_PROFILE=ON points the addresses at loopback stand-ins that the
# tests start themselves, on fixed ports:
#   18431  product site      (KELVARA_SITE_BASE_URL)
#   18432  analytics         (KELVARA_ANALYTICS_HOST, KELVARA_ANALYTICS_CSP_ORIGINS)
#   18433  update feed       (KELVARA_UPDATE_HOST)
# and fills an empty analytics key with "kelvara-test-key", an empty support
# address with "support@example.invalid" and an empty updater key with the
# public half of a key pair made in the build folder (test-updater.pub/.key). Without the test profile every
# address must be https.

set(KELVARA_SITE_BASE_URL "" CACHE STRING "Product site base URL (https)")
set(KELVARA_ANALYTICS_KEY "" CACHE STRING "Analytics project key")
set(KELVARA_ANALYTICS_HOST "" CACHE STRING "Analytics ingestion base URL (https)")
set(KELVARA_ANALYTICS_CSP_ORIGINS "" CACHE STRING "Space-separated https origins added to connect-src")
set(KELVARA_UPDATE_HOST "" CACHE STRING "Update feed host (https)")
set(KELVARA_SUPPORT_EMAIL "" CACHE STRING "Support e-mail address for mailto: links")
set(KELVARA_UPDATER_PUBKEY "" CACHE STRING "Updater public key (minisign, base64)")
set(KELVARA_AUTHORS "" CACHE STRING "Package author line")
set(KELVARA_PUBLISHER "" CACHE STRING "Publisher name")
set(KELVARA_COPYRIGHT "" CACHE STRING "Copyright line")
option(KELVARA_TEST_PROFILE "Point the build settings at loopback test stand-ins" OFF)

set(KELVARA_TEST_SITE_PORT 18431)
set(KELVARA_TEST_ANALYTICS_PORT 18432)
set(KELVARA_TEST_UPDATE_PORT 18433)

if(KELVARA_TEST_PROFILE)
  # Normal variables shadow the cache for this configure only.
  set(KELVARA_SITE_BASE_URL "http://127.0.0.1:${KELVARA_TEST_SITE_PORT}")
  set(KELVARA_ANALYTICS_HOST "http://127.0.0.1:${KELVARA_TEST_ANALYTICS_PORT}")
  set(KELVARA_ANALYTICS_CSP_ORIGINS "http://127.0.0.1:${KELVARA_TEST_ANALYTICS_PORT}")
  set(KELVARA_UPDATE_HOST "http://127.0.0.1:${KELVARA_TEST_UPDATE_PORT}")
  if(KELVARA_ANALYTICS_KEY STREQUAL "")
    set(KELVARA_ANALYTICS_KEY "kelvara-test-key")
  endif()
  if(KELVARA_SUPPORT_EMAIL STREQUAL "")
    set(KELVARA_SUPPORT_EMAIL "support@example.invalid")
  endif()
  # The update key pair lives in the build folder only; the tests sign their
  # fixtures with the secret key.
  if(KELVARA_UPDATER_PUBKEY STREQUAL "")
    set(KELVARA_TEST_UPDATER_PUB "${CMAKE_BINARY_DIR}/test-updater.pub")
    set(KELVARA_TEST_UPDATER_KEY "${CMAKE_BINARY_DIR}/test-updater.key")
    if(NOT EXISTS "${KELVARA_TEST_UPDATER_PUB}" OR NOT EXISTS "${KELVARA_TEST_UPDATER_KEY}")
      find_program(KELVARA_MINISIGN minisign)
      if(NOT KELVARA_MINISIGN)
        message(FATAL_ERROR "KELVARA_TEST_PROFILE needs minisign to make the update key pair")
      endif()
      execute_process(
        COMMAND "${KELVARA_MINISIGN}" -G -W -f -p "${KELVARA_TEST_UPDATER_PUB}" -s "${KELVARA_TEST_UPDATER_KEY}"
        RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "minisign -G failed: ${_err}")
      endif()
    endif()
    execute_process(COMMAND base64 -w0 "${KELVARA_TEST_UPDATER_PUB}"
      OUTPUT_VARIABLE KELVARA_UPDATER_PUBKEY RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "base64 of ${KELVARA_TEST_UPDATER_PUB} failed")
    endif()
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/settings_check.cmake)

# Values derived for the configuration text.
set(KELVARA_VERSION "${PROJECT_VERSION}")
string(REGEX REPLACE "/+$" "" _update_host "${KELVARA_UPDATE_HOST}")
if(_update_host STREQUAL "")
  set(KELVARA_UPDATER_ENDPOINTS "")
  set(KELVARA_UPDATER_ENDPOINT "")
else()
  set(KELVARA_UPDATER_ENDPOINT "${_update_host}/kelvara/releases/latest/download/latest.json")
  set(KELVARA_UPDATER_ENDPOINTS "\"${KELVARA_UPDATER_ENDPOINT}\"")
endif()

# The substituted configuration text (validated by the generator) and the
# settings file, which is also the stamp that rebuilds the page when a
# setting changes: configure_file leaves both untouched when nothing changed.
set(KELVARA_CONFIG_TEXT "${CMAKE_BINARY_DIR}/context/kelvara.conf.json")
configure_file(${CMAKE_SOURCE_DIR}/context/kelvara.conf.json.in ${KELVARA_CONFIG_TEXT} @ONLY)
set(KELVARA_SETTINGS_FILE "${CMAKE_BINARY_DIR}/context/settings.txt")
configure_file(${CMAKE_SOURCE_DIR}/cmake/settings.txt.in ${KELVARA_SETTINGS_FILE} @ONLY)
