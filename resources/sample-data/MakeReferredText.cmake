# Turns one readable source of the demonstration data set into the text of a
# referred data file, ready for `vmq-datafile encode`:
#   - the '#' comment lines at the top move behind the data, after the empty
#     line that ends the data lines (the reader stops there), so the scrambled
#     file still says what it is;
#   - the model tag "[型式]" becomes its CP932 bytes, the code page of the files;
#   - every line ends with CR LF.
# Usage: cmake -DIN=<source.txt> -DOUT=<text> -P MakeReferredText.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX MATCH "^(#[^\n]*\n)*" comments "${text}")
string(LENGTH "${comments}" skip)
string(SUBSTRING "${text}" ${skip} -1 data)
string(REGEX REPLACE "\n+$" "\n" data "${data}")
string(ASCII 140 94 142 174 tag)  # 型式 in CP932
string(REPLACE "[型式]" "[${tag}]" data "${data}")
set(text "${data}\n${comments}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
