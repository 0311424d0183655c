# Warnings on everywhere, sanitizers when asked; applied to our own targets only.
add_compile_options(-Wall -Wextra)
if(TOLVEK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TOLVEK_FUZZ)
  # Undefined behaviour ends the run like a crash, so the fuzz step fails on it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WIN32)
  # Executables import only system DLLs.
  add_link_options(-static)
  add_compile_definitions(UNICODE _UNICODE)
endif()
