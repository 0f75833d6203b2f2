# The page: built with npm into <build>/page-dist, or taken prebuilt from
# -DKELVARA_PAGE_DIST=<folder> (no npm then).
#
# Sets KELVARA_DIST_DIR (the folder the generator embeds) and
# KELVARA_DIST_DEPENDS (what the generator run depends on).

set(KELVARA_PAGE_DIST "" CACHE PATH "Embed this prebuilt page folder instead of building page/")

if(NOT KELVARA_PAGE_DIST STREQUAL "")
  get_filename_component(KELVARA_DIST_DIR "${KELVARA_PAGE_DIST}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${KELVARA_DIST_DIR}")
    message(FATAL_ERROR "KELVARA_PAGE_DIST: ${KELVARA_DIST_DIR} is not a folder")
  endif()
  file(GLOB_RECURSE KELVARA_DIST_DEPENDS CONFIGURE_DEPENDS "${KELVARA_DIST_DIR}/*")
  return()
endif()

set(_page "${CMAKE_SOURCE_DIR}/page")
set(KELVARA_DIST_DIR "${CMAKE_BINARY_DIR}/page-dist")
find_program(KELVARA_NPM npm REQUIRED)

# npm ci only when node_modules is missing or the lock changed: the stamp
# lives inside node_modules, so removing the folder removes it too.
set(_npm_stamp "${_page}/node_modules/.kelvara-npm-ci.stamp")
add_custom_command(
  OUTPUT "${_npm_stamp}"
  COMMAND "${KELVARA_NPM}" ci --no-audit --no-fund
  COMMAND "${CMAKE_COMMAND}" -E touch "${_npm_stamp}"
  DEPENDS "${_page}/package-lock.json" "${_page}/package.json"
  WORKING_DIRECTORY "${_page}"
  COMMENT "npm ci (page)"
  VERBATIM)

file(GLOB_RECURSE _page_sources CONFIGURE_DEPENDS
  "${_page}/src/*" "${_page}/public/*")
# Generated types serve the type check only; Vite does not read them.
list(FILTER _page_sources EXCLUDE REGEX "^${_page}/src/generated/")
file(GLOB _page_config CONFIGURE_DEPENDS
  "${_page}/index.html" "${_page}/*.ts" "${_page}/*.mts" "${_page}/tsconfig*.json")

# Setting values go through the environment; a ";" inside one must not split
# the argument.
set(_page_env)
foreach(name SITE_BASE_URL ANALYTICS_KEY ANALYTICS_HOST UPDATE_HOST SUPPORT_EMAIL)
  string(REPLACE ";" "$<SEMICOLON>" _value "${KELVARA_${name}}")
  list(APPEND _page_env "VITE_KELVARA_${name}=${_value}")
endforeach()

set(KELVARA_PAGE_STAMP "${CMAKE_BINARY_DIR}/page-dist.stamp")
add_custom_command(
  OUTPUT "${KELVARA_PAGE_STAMP}"
  COMMAND "${CMAKE_COMMAND}" -E env ${_page_env}
          "${KELVARA_NPM}" run build -- --outDir "${KELVARA_DIST_DIR}" --emptyOutDir
  COMMAND "${CMAKE_COMMAND}" -E touch "${KELVARA_PAGE_STAMP}"
  DEPENDS "${_npm_stamp}" "${_page}/package-lock.json" ${_page_sources} ${_page_config}
          "${KELVARA_SETTINGS_FILE}"
  WORKING_DIRECTORY "${_page}"
  COMMENT "Building the page"
  VERBATIM)
add_custom_target(kelvara_page DEPENDS "${KELVARA_PAGE_STAMP}")
set(KELVARA_DIST_DEPENDS "${KELVARA_PAGE_STAMP}")
