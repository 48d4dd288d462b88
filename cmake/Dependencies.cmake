# Outside libraries. scripts/packages.txt lists the Debian packages that provide them.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(fmt REQUIRED)
find_package(EXPAT REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(GLUT REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

find_library(SPGLIB_LIBRARY symspg REQUIRED)
add_library(spglib INTERFACE)
target_link_libraries(spglib INTERFACE ${SPGLIB_LIBRARY})

add_library(toolkit INTERFACE)
target_include_directories(toolkit SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(toolkit INTERFACE ${wxWidgets_DEFINITIONS} wxNO_UNSAFE_WXSTRING_CONV)
target_link_libraries(toolkit INTERFACE ${wxWidgets_LIBRARIES} PkgConfig::GTK3)

# In an unoptimised build fmt's "#pragma GCC optimize" leaks out of the precompiled header and breaks Eigen's intrinsics.
target_compile_definitions(Eigen3::Eigen INTERFACE $<$<CONFIG:Debug>:EIGEN_DONT_VECTORIZE>)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(${CMAKE_CURRENT_LIST_DIR}/GemmiForClang.cmake)
endif()
