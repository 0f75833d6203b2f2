# The self-contained bundle: `cmake --build . --target bundle` writes
# bundle/Kelvara.AppDir and bundle/Kelvara.squashfs in the build folder
# (linux/bundle/make_bundle.sh says what goes in).
set(KELVARA_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
add_custom_target(
  bundle
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVARA_BUNDLE_DIR}
  COMMAND ${CMAKE_SOURCE_DIR}/linux/bundle/make_bundle.sh $<TARGET_FILE:kelvara> ${CMAKE_SOURCE_DIR}
          ${KELVARA_BUNDLE_DIR} ${KELVARA_NOTICES}
  DEPENDS kelvara
  COMMENT "Packing the self-contained bundle"
  VERBATIM)
if(TARGET kelvara_third_party_notices)
  add_dependencies(bundle kelvara_third_party_notices)
endif()
