# Writes the service worker: TEMPLATE (sw.js.in) with @KEPT@, the addresses
# of the FILES it keeps (index.html as the page's own address, ./), and
# @VERSION@, a hash of what they hold, so that any change to one of them
# makes a new worker.
#
#   cmake -DTEMPLATE=sw.js.in -DDIR=PAGE_DIR "-DFILES=a;b" -DOUTPUT=OUT.js -P service-worker.cmake
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
requireArguments(TEMPLATE DIR FILES OUTPUT)

set(KEPT "")
set(hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  if(file STREQUAL "index.html")
    set(file "./")
  endif()
  string(APPEND KEPT "'${file}', ")
endforeach()
string(SHA256 VERSION "${hashes}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
