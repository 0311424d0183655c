# The set loading benchmarks read the synthetic test set, built with the tests.
target_link_libraries(${name} PRIVATE tests_testset)
