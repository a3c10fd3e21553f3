# Writes the manual page of velmora-cli from the program's own help texts, so that the
# page always lists the options the program takes.
#   cmake -DCLI=<velmora-cli> -DOUTPUT=<velmora-cli.1> -DHEADER=<manual header> -P make_manual.cmake

function(help_of out)
  execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velmora-cli ${ARGN} failed: ${status}")
  endif()
  # Troff: backslashes are written \e; a line may not begin with a dot or a quote.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CLI} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^velmora-cli " "" version "${version}")
file(READ ${HEADER} page)
string(REPLACE "@VERSION@" "${version}" page "${page}")

help_of(overview --help)
string(APPEND page ".SH OVERVIEW\n.nf\n${overview}.fi\n")
string(APPEND page ".SH COMMANDS\n")
foreach(command register plugins info convert thumbnail sheet render batch styles masks dates)
  help_of(text ${command} --help)
  string(APPEND page ".SS ${command}\n.nf\n${text}.fi\n")
endforeach()
file(READ ${FOOTER} footer)
string(APPEND page "${footer}")
file(WRITE ${OUTPUT} "${page}")
