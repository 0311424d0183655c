target_link_libraries(${name} PRIVATE quillmar_machine)
