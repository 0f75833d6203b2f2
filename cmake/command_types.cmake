# The page's typed command list, made by kelvara-gen from context/commands.json.
# It lands in page/src/generated/ (ignored by git) so that tsc in page/ finds it
# without knowing the build folder. The page's Vite build and Vitest need no
# types, so only the type check depends on it.
set(KELVARA_COMMANDS_JSON "${CMAKE_SOURCE_DIR}/context/commands.json")
set(KELVARA_COMMAND_TYPES "${CMAKE_SOURCE_DIR}/page/src/generated/commands.ts")
set(_stamp "${CMAKE_BINARY_DIR}/command-types.stamp")
add_custom_command(
  OUTPUT "${_stamp}"
  BYPRODUCTS "${KELVARA_COMMAND_TYPES}"
  COMMAND kelvara-gen --commands "${KELVARA_COMMANDS_JSON}" --types "${KELVARA_COMMAND_TYPES}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${_stamp}"
  DEPENDS kelvara-gen "${KELVARA_COMMANDS_JSON}"
  COMMENT "Generating the page's command types"
  VERBATIM)
add_custom_target(kelvara_command_types ALL DEPENDS "${_stamp}")
