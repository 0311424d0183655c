# The ini document and the settings reader come from the front end, which the
# fuzz build leaves out: take their sources alone.
target_sources(${name} PRIVATE
  ${CMAKE_SOURCE_DIR}/port/ini_file.cpp
  ${CMAKE_SOURCE_DIR}/port/feature_registry.cpp
  ${CMAKE_SOURCE_DIR}/port/feature_values.cpp
  ${CMAKE_SOURCE_DIR}/port/front_features.cpp
  ${CMAKE_SOURCE_DIR}/port/numbers.cpp
  ${CMAKE_SOURCE_DIR}/port/settings_file.cpp
  ${CMAKE_SOURCE_DIR}/port/training_features.cpp)
