target_link_libraries(${name} PRIVATE core_machine)
