# The block driver and its fake transport on their own, for the benchmarks, which build without
# the test helpers (and GoogleTest) too.
if(NOT TARGET orvantis_block_driver)
    add_library(orvantis_block_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/BlockDriver.cpp ${CMAKE_CURRENT_LIST_DIR}/FakePlayHead.cpp)
    target_include_directories(orvantis_block_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(orvantis_block_driver PUBLIC orvantis_juce)
    target_compile_options(orvantis_block_driver PRIVATE ${ORVANTIS_WARNING_FLAGS})
endif()
