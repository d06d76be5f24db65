# corvanta_embed_text(<target> <namespace> NAME=path ...): compiles files' bytes into <target>
# as std::string_view constants of <namespace>.
function(corvanta_embed_text target namespace)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  set(depends)
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND depends ${path})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/desktop/tools/embed_text.py ${output} ${namespace} ${ARGN}
    DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/desktop/tools/embed_text.py
    COMMENT "Embedding text into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
