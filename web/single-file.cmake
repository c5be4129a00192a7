# Writes the page as one HTML file that opens from disk: index.html with the
# program's script (its WebAssembly inside) and page.js written into it, in
# place of the line that loads page.js, and without the lines that link the
# served page's other files. The program goes in a script element of a type
# the browser does not run, ahead of page.js, which starts it only once it
# has found WebAssembly, as it loads the served page's program.
#
#   cmake -DPAGE=index.html -DSCRIPT=page.js -DPROGRAM=PROGRAM.js -DOUTPUT=OUT.html -P single-file.cmake
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
requireArguments(PAGE SCRIPT PROGRAM OUTPUT)
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
file(READ ${PROGRAM} program)

# The line that loads page.js, and the served page's links to files beside
# it, its manifest and home-screen icon, which the one file has not (a page
# from disk is not installed): each must be there once.
set(loader "<script src=\"page.js\"></script>")
set(servedOnly "<link rel=\"manifest\" href=\"kimallusmylly.webmanifest\">"
  "<link rel=\"apple-touch-icon\" href=\"icon-180.png\">")
foreach(line "${loader}" ${servedOnly})
  string(FIND "${page}" "${line}\n" first)
  string(FIND "${page}" "${line}\n" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${PAGE} must have the line ${line} once")
  endif()
endforeach()
foreach(line ${servedOnly})
  string(REPLACE "${line}\n" "" page "${page}")
endforeach()

# A script written into the page ends at the first "</script" in it, and one
# with "<!--" in it may run on past its end; neither may be in them.
foreach(part script program)
  string(TOLOWER "${${part}}" text)
  string(TOUPPER ${part} file)
  foreach(cut "</script" "<!--")
    string(FIND "${text}" "${cut}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${${file}} holds \"${cut}\" and cannot be written into the page")
    endif()
  endforeach()
endforeach()

string(REPLACE "${loader}"
  "<script type=\"text/x-kimallusmylly\" id=\"kimallusmylly-program\">\n${program}\n</script>\n<script>\n${script}</script>"
  page "${page}")
# Whole or not at all: a build stopped half-way leaves no half a page.
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
