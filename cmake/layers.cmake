# The C++ layers. Each is one library whose include root holds only its own
# headers; it sees the layers below through what it links, so an include
# that runs upwards does not compile. Headers are included from the top of
# the tree: "core/x.h", "docs/x.h".
#
#   layer      folder              library           may include
#   base       base/               kelvara_base      -
#   core       core/               kelvara_core      base
#   commands   docs/               kelvara_docs      base, core
#              reports/            kelvara_reports   base, core
#              defaults/           kelvara_defaults  base, core
#              notices/            kelvara_notices   base, core, reports
#              updater/            kelvara_updater   base, core, reports
#   platform   platform/           kelvara_platform  base, core, commands
#   program    platform/main.cpp   kelvara           everything
#
# The generator (tools/kelvara-gen) uses base only.

# kelvara_include_root(<target> <folder> [EXCLUDE <subfolder>...])
# Gives <target> an include root in the build tree that links the headers
# of <folder> (and its subfolders but the excluded ones) and nothing else.
function(kelvara_include_root target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${folder}"
    "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  file(REMOVE_RECURSE "${root}")
  foreach(header IN LISTS headers)
    set(skip OFF)
    foreach(sub IN LISTS arg_EXCLUDE)
      if(header MATCHES "^${sub}/")
        set(skip ON)
      endif()
    endforeach()
    if(NOT skip)
      get_filename_component(dir "${root}/${folder}/${header}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}/${header}" "${root}/${folder}/${header}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# kelvara_layer(<target> <folder> [EXCLUDE <subfolder>...] [SKIP <file>...]
#               [BELOW <targets>...])
# A static library of the folder's own sources (subfolders but the excluded
# ones included, files in SKIP left out) over the libraries below it.
function(kelvara_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;SKIP;BELOW")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(sub IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${folder}/${sub}/")
  endforeach()
  foreach(file IN LISTS arg_SKIP)
    list(REMOVE_ITEM sources "${folder}/${file}")
  endforeach()
  add_library(${target} STATIC ${sources})
  kelvara_include_root(${target} "${folder}" EXCLUDE ${arg_EXCLUDE})
  target_link_libraries(${target} PUBLIC ${arg_BELOW})
endfunction()
