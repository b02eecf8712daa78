# One GoogleTest executable, registered with CTest. Every test runs headless
# and with its settings in a private folder (the test main sets that up).
#   vx_add_test(NAME <name> SOURCES <files...> LIBS <object libs...> [GUI | GAPP])
# GUI gives the tests a plain QApplication; GAPP the toolkit's one GApp of the
# process, which takes vx_qt (name it in LIBS).
# LIBS names every framework object library the test needs: their object
# files do not travel from one object library to the next.
function(vx_add_test)
  cmake_parse_arguments(T "GUI;GAPP" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(T_GAPP)
    target_link_libraries(${T_NAME} PRIVATE vx_test_main_gapp Qt6::Test)
  elseif(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE vx_test_main_gui Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE vx_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE vx_test_support GTest::gtest)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
