# The busy load of the synthetic set (its C jobs without pause), translated.
tolvek_translate(busy IMAGE ${CMAKE_BINARY_DIR}/tests/testset/testset_busy.bin DEPENDS testset_busy_bin)
target_link_libraries(${name} PRIVATE quillmar_translation_busy quillmar_run)
target_compile_definitions(${name} PRIVATE TOLVEK_BUSY_BIN="${CMAKE_BINARY_DIR}/tests/testset/testset_busy.bin")
