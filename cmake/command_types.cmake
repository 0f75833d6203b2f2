# The page's typed command list, made by kelvara-gen from context/commands.json.
# It lands in page/src/generated/ (ignored by git) so that tsc in page/ finds it
# without knowing the build folder. The page's Vite build and Vitest need no
# types, so only the type check depends on it.
set(KELVARA_COMMANDS_JSON "${CMAKE_SOURCE_DIR}/context/commands.json")
set(KELVARA_COMMAND_TYPES "${CMAKE_SOURCE_DIR}/page/src/generated/commands.ts")
# The output itself is touched, so a removed file is made again.
add_custom_command(
  OUTPUT "${KELVARA_COMMAND_TYPES}"
  COMMAND kelvara-gen --commands "${KELVARA_COMMANDS_JSON}" --types "${KELVARA_COMMAND_TYPES}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${KELVARA_COMMAND_TYPES}"
  DEPENDS kelvara-gen "${KELVARA_COMMANDS_JSON}"
  COMMENT "Generating the page's command types"
  VERBATIM)
add_custom_target(kelvara_command_types ALL DEPENDS "${KELVARA_COMMAND_TYPES}")
