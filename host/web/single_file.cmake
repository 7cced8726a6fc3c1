# Writes the page as one HTML file: index.html with the page's script, the program's script
# (built with -sSINGLE_FILE, the program and the icon files inside it) and the capture's script
# in place of the files they name, and without the links to files a page opened from a file
# cannot fetch.
#   cmake -DINDEX=... -DPAGE_SCRIPT=... -DCAPTURE_SCRIPT=... -DPROGRAM=... -DOUT=...
#         -P single_file.cmake
file(READ ${INDEX} html)
file(READ ${PAGE_SCRIPT} page_script)
file(READ ${CAPTURE_SCRIPT} capture_script)
file(READ ${PROGRAM} program)
# A script inside the page must not end its element early.
string(REPLACE "</script" "<\\/script" page_script "${page_script}")
string(REPLACE "</script" "<\\/script" capture_script "${capture_script}")
string(REPLACE "</script" "<\\/script" program "${program}")

function(replace_once what with)
  string(FIND "${html}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "single_file.cmake: index.html no longer holds: ${what}")
  endif()
  string(REPLACE "${what}" "${with}" replaced "${html}")
  set(html "${replaced}" PARENT_SCOPE)
endfunction()

replace_once("<link rel=\"manifest\" href=\"manifest.webmanifest\">\n" "")
replace_once("<script src=\"page.js\"></script>"
             "<script>\nglobalThis.desk16SingleFile = true;\n${page_script}</script>\n<script>\n${program}</script>\n<script>\n${capture_script}</script>")
file(WRITE ${OUT} "${html}")
