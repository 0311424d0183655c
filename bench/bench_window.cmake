# The whole game program on the synthetic set in a window on SDL's dummy drivers.
target_link_libraries(${name} PRIVATE port tests_testset)
