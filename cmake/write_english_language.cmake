# Writes English.lng from the program's built-in texts, so that English can be chosen
# again in the options dialog after another language. Called with -DCLI=<velmora-cli>
# -DOUTPUT=<file>.
execute_process(COMMAND ${CLI} texts OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "velmora-cli texts failed: ${result}")
endif()
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
