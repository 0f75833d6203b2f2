# Checks the build settings and derives the values the build takes from them.
# settings.cmake includes it once the test profile has filled its values; it
# also runs on its own (cmake -DKELVARA_...=... -P), as the tests run it.
#
# Refuses a value of several lines, a support address that is not a plain
# address, an address that is not https (outside the test profile), a site
# base URL with a path, and an analytics key without the ingestion host or
# without the site (whose Help row holds the switch that turns statistics off).
#
# Leaves KELVARA_SITE_BASE_URL and KELVARA_ANALYTICS_HOST without a trailing
# "/", KELVARA_ANALYTICS_CSP_ORIGINS single-spaced, and sets
# KELVARA_CONNECT_SRC_EXTRA: the ingestion origin, then the other origins,
# and KELVARA_IMG_SRC_EXTRA: the site's origin (pictures in release notes).

# A list given with ";" is the same space-separated origins.
string(REPLACE ";" " " KELVARA_ANALYTICS_CSP_ORIGINS "${KELVARA_ANALYTICS_CSP_ORIGINS}")
string(REGEX REPLACE "  +" " " KELVARA_ANALYTICS_CSP_ORIGINS "${KELVARA_ANALYTICS_CSP_ORIGINS}")
string(STRIP "${KELVARA_ANALYTICS_CSP_ORIGINS}" KELVARA_ANALYTICS_CSP_ORIGINS)

foreach(name SITE_BASE_URL ANALYTICS_KEY ANALYTICS_HOST ANALYTICS_CSP_ORIGINS UPDATE_HOST
             UPDATER_PUBKEY AUTHORS PUBLISHER COPYRIGHT SUPPORT_EMAIL)
  if("${KELVARA_${name}}" MATCHES "[\r\n]")
    message(FATAL_ERROR "KELVARA_${name} must be one line")
  endif()
endforeach()

# A bare address: it goes into mailto: links unencoded.
if(NOT "${KELVARA_SUPPORT_EMAIL}" STREQUAL "" AND NOT "${KELVARA_SUPPORT_EMAIL}" MATCHES "^[^@ ?&#/:]+@[^@ ?&#/:]+$")
  message(FATAL_ERROR "KELVARA_SUPPORT_EMAIL must be a plain address (name@host)")
endif()

# Paths are appended to these ("/docs/", "/capture/"): no trailing "/".
foreach(name SITE_BASE_URL ANALYTICS_HOST)
  string(REGEX REPLACE "/+$" "" KELVARA_${name} "${KELVARA_${name}}")
endforeach()
if(NOT "${KELVARA_SITE_BASE_URL}" STREQUAL "" AND NOT "${KELVARA_SITE_BASE_URL}" MATCHES "^[a-z]+://[^/?#]+$")
  message(FATAL_ERROR "KELVARA_SITE_BASE_URL=${KELVARA_SITE_BASE_URL}: the site's address without a path (https://host)")
endif()

if(NOT KELVARA_TEST_PROFILE)
  set(_kelvara_addresses)
  foreach(name SITE_BASE_URL ANALYTICS_HOST UPDATE_HOST)
    if(NOT "${KELVARA_${name}}" STREQUAL "")
      list(APPEND _kelvara_addresses "KELVARA_${name}=${KELVARA_${name}}")
    endif()
  endforeach()
  if(NOT "${KELVARA_ANALYTICS_CSP_ORIGINS}" STREQUAL "")
    string(REPLACE " " ";" _origins "${KELVARA_ANALYTICS_CSP_ORIGINS}")
    foreach(origin IN LISTS _origins)
      list(APPEND _kelvara_addresses "KELVARA_ANALYTICS_CSP_ORIGINS=${origin}")
    endforeach()
  endif()
  foreach(entry IN LISTS _kelvara_addresses)
    string(REGEX REPLACE "^[^=]*=" "" value "${entry}")
    if(NOT "${value}" MATCHES "^https://[^ /]")
      message(FATAL_ERROR "${entry}: only https addresses are allowed (KELVARA_TEST_PROFILE=ON allows loopback stand-ins)")
    endif()
  endforeach()
endif()

# An analytics key comes with everything it needs, or the build is refused.
if(NOT "${KELVARA_ANALYTICS_KEY}" STREQUAL "")
  if("${KELVARA_ANALYTICS_HOST}" STREQUAL "")
    message(FATAL_ERROR "KELVARA_ANALYTICS_KEY needs KELVARA_ANALYTICS_HOST, the ingestion base URL")
  endif()
  if("${KELVARA_SITE_BASE_URL}" STREQUAL "")
    message(FATAL_ERROR "KELVARA_ANALYTICS_KEY needs KELVARA_SITE_BASE_URL: without the site there is no Help row, and no switch to turn usage statistics off")
  endif()
endif()

# The page talks to the ingestion host itself (issue reports), so its origin
# is always allowed; further origins follow, each once.
set(_kelvara_connect)
if(NOT "${KELVARA_ANALYTICS_HOST}" STREQUAL "")
  string(REGEX MATCH "^[a-z]+://[^/?#]+" _ingestion "${KELVARA_ANALYTICS_HOST}")
  list(APPEND _kelvara_connect "${_ingestion}")
endif()
if(NOT "${KELVARA_ANALYTICS_CSP_ORIGINS}" STREQUAL "")
  string(REPLACE " " ";" _origins "${KELVARA_ANALYTICS_CSP_ORIGINS}")
  foreach(origin IN LISTS _origins)
    list(FIND _kelvara_connect "${origin}" _at)
    if(_at EQUAL -1)
      list(APPEND _kelvara_connect "${origin}")
    endif()
  endforeach()
endif()
list(JOIN _kelvara_connect " " _joined)
if("${_joined}" STREQUAL "")
  set(KELVARA_CONNECT_SRC_EXTRA "")
else()
  set(KELVARA_CONNECT_SRC_EXTRA " ${_joined}")
endif()

if("${KELVARA_SITE_BASE_URL}" STREQUAL "")
  set(KELVARA_IMG_SRC_EXTRA "")
else()
  set(KELVARA_IMG_SRC_EXTRA " ${KELVARA_SITE_BASE_URL}")
endif()
