# Qt6::Test of the Windows prefix (a static library built apart from the rest of Qt).
get_filename_component(_qt6test_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
include(CMakeFindDependencyMacro)
find_dependency(Qt6Core)
if(NOT TARGET Qt6::Test)
  add_library(Qt6::Test STATIC IMPORTED)
  set_target_properties(Qt6::Test PROPERTIES
    IMPORTED_LOCATION "${_qt6test_prefix}/lib/libQt6Test.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_qt6test_prefix}/include;${_qt6test_prefix}/include/QtTest"
    INTERFACE_LINK_LIBRARIES "Qt6::Core"
    INTERFACE_COMPILE_DEFINITIONS
      "QT_TESTLIB_LIB;QT_TESTCASE_BUILDDIR=\"$<TARGET_PROPERTY:BINARY_DIR>\";QT_TESTCASE_SOURCEDIR=\"$<TARGET_PROPERTY:SOURCE_DIR>\"")
  add_library(Qt::Test ALIAS Qt6::Test)
endif()
set(Qt6Test_FOUND TRUE)
set(Qt6Test_VERSION 6.4.2)
