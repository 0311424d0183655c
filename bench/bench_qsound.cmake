target_link_libraries(${name} PRIVATE sound_qsound)
