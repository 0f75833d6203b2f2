# Generated sources: the context, the page files and the texts, made by
# kelvara-gen into a folder of the build. Each output is rewritten only when
# its bytes change; the stamp tells the build when the generator last ran.

enable_language(ASM)

# kelvara_generated_library(<target> DIST <folder> DEPENDS <files...>
#                           INTERNALS <file> OUT <folder>)
function(kelvara_generated_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIST;INTERNALS;OUT" "DEPENDS")
  set(out "${arg_OUT}")
  set(generated
    "${out}/assets.bin" "${out}/assets.S" "${out}/assets_index.cpp" "${out}/app_context.cpp"
    "${out}/config_text.cpp" "${out}/internals_js.cpp")
  add_custom_command(
    OUTPUT "${out}/kelvara-gen.stamp"
    BYPRODUCTS ${generated}
    COMMAND kelvara-gen
      --config "${KELVARA_CONFIG_TEXT}"
      --acl "${CMAKE_SOURCE_DIR}/context/acl.json"
      --dist "${arg_DIST}"
      --icon "${CMAKE_SOURCE_DIR}/icons/32x32.png"
      --internals "${arg_INTERNALS}"
      --settings "${KELVARA_SETTINGS_FILE}"
      --out "${out}"
      --cache "${CMAKE_BINARY_DIR}/brotli-cache"
    COMMAND "${CMAKE_COMMAND}" -E touch "${out}/kelvara-gen.stamp"
    DEPENDS kelvara-gen "${KELVARA_CONFIG_TEXT}" "${KELVARA_SETTINGS_FILE}"
            "${CMAKE_SOURCE_DIR}/context/acl.json" "${CMAKE_SOURCE_DIR}/icons/32x32.png"
            "${arg_INTERNALS}" ${arg_DEPENDS}
    COMMENT "Generating ${target} from ${arg_DIST}"
    VERBATIM)
  add_custom_target(${target}_sources DEPENDS "${out}/kelvara-gen.stamp")

  # An object library: every generated object lands in whatever links it,
  # referenced yet or not (the configuration text among them).
  add_library(${target} OBJECT
    "${out}/assets.S" "${out}/assets_index.cpp" "${out}/app_context.cpp"
    "${out}/config_text.cpp" "${out}/internals_js.cpp")
  add_dependencies(${target} ${target}_sources)
  set_source_files_properties("${out}/assets.S" PROPERTIES OBJECT_DEPENDS "${out}/assets.bin")
  # The texts carry no debug information: it would hold a second copy of each.
  set_source_files_properties("${out}/config_text.cpp" "${out}/internals_js.cpp"
    PROPERTIES COMPILE_OPTIONS -g0)
  # What it defines is declared in the core and, for the script, the platform.
  target_link_libraries(${target} PUBLIC kelvara_core)
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/include/kelvara_platform")
endfunction()

set(KELVARA_INTERNALS_JS "${CMAKE_SOURCE_DIR}/platform/internals.js")
kelvara_generated_library(kelvara_generated
  DIST "${KELVARA_DIST_DIR}" DEPENDS ${KELVARA_DIST_DEPENDS}
  INTERNALS "${KELVARA_INTERNALS_JS}"
  OUT "${CMAKE_BINARY_DIR}/generated")
# The page's build commands are in both targets; ordered, the second finds
# them done instead of running npm ci again under the first one's build.
if(TARGET kelvara_page)
  add_dependencies(kelvara_generated_sources kelvara_page)
endif()

# The same generator over the committed fixture page, for unit tests.
set(KELVARA_FIXTURE_DIST "${CMAKE_SOURCE_DIR}/tests/fixtures/dist")
file(GLOB_RECURSE _fixture_files CONFIGURE_DEPENDS "${KELVARA_FIXTURE_DIST}/*")
kelvara_generated_library(kelvara_fixture_context
  DIST "${KELVARA_FIXTURE_DIST}" DEPENDS ${_fixture_files}
  INTERNALS "${KELVARA_INTERNALS_JS}"
  OUT "${CMAKE_BINARY_DIR}/generated-fixture")
