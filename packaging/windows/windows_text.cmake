# Joins text files (INPUTS, a list) into one (OUTPUT), a blank line between
# them, in UTF-8 with a byte-order mark and CRLF line ends, as Windows' own
# text tools and the installer's licence page read text.
#   cmake -D OUTPUT=file "-D INPUTS=a;b" -P windows_text.cmake
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  if(text)
    string(APPEND text "\n\n")
  endif()
  string(APPEND text "${part}")
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${OUTPUT} "${byte_order_mark}${text}")
