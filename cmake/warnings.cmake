# Our own code is built with the full warning set; third-party code keeps its own flags.
# Warnings stop the build only where the developers' and CI's presets ask for it, so that a
# packager's own configuration (another compiler, another optimisation level) still builds.
option(CORVANTA_WARNINGS_AS_ERRORS "Treat warnings in our own code as errors" OFF)
function(corvanta_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(CORVANTA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(CORVANTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
