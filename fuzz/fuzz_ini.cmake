# The ini document and the settings reader come from the front end, which the
# fuzz build leaves out: take their sources alone.
target_sources(${name} PRIVATE
  ${CMAKE_SOURCE_DIR}/port/settings/ini_file.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/feature_registry.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/feature_values.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/front_features.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/numbers.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/settings_file.cpp
  ${CMAKE_SOURCE_DIR}/port/settings/training_features.cpp)
