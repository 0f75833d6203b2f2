# Writes the third-party notices: what the program compiles in beyond the
# page's npm packages (the licence files shipped inside those packages for
# fonts and tables that are not theirs), then the page's npm list.
#   cmake -DPAGE=<page folder> -DNATIVE=<native-notices.txt> -DLIST=<npm list> -DOUT=<file> -P notices.cmake
set(_extras
  "pdfjs-dist standard fonts: Liberation Sans" "${PAGE}/node_modules/pdfjs-dist/standard_fonts/LICENSE_LIBERATION"
  "pdfjs-dist standard fonts: Foxit" "${PAGE}/node_modules/pdfjs-dist/standard_fonts/LICENSE_FOXIT"
  "pdfjs-dist character maps (CMaps)" "${PAGE}/node_modules/pdfjs-dist/cmaps/LICENSE")
file(READ "${NATIVE}" _text)
string(APPEND _text "\n-----------\n\n")
while(_extras)
  list(POP_FRONT _extras _label _file)
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "notices: ${_file} is missing")
  endif()
  file(READ "${_file}" _licence)
  string(APPEND _text "The following files may be included in this product:\n\n - ${_label}\n\n"
         "They are under the following license:\n\n${_licence}\n-----------\n\n")
endwhile()
file(READ "${LIST}" _list)
string(APPEND _text "${_list}")
file(WRITE "${OUT}" "${_text}")
