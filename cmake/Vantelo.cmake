# Shared build rules: warnings as errors on our own code, optional sanitizers,
# one static library per subsystem folder, one test executable per test file.

function(vantelo_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS
    VANTELO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    VANTELO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    VANTELO_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  if(VANTELO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# vantelo_subsystem(name DEPENDS libs...): every .cpp of the folder, headers public.
# A folder split into a window-free library and its windows names the window-free
# one's classes with ONLY and leaves them out of the other with EXCLUDE.
function(vantelo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;ONLY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE only)
    list(TRANSFORM only APPEND .cpp OUTPUT_VARIABLE sources)
    list(TRANSFORM only APPEND .h OUTPUT_VARIABLE headers)
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
    string(REGEX REPLACE "\\.cpp$" ".h" ex_header ${ex})
    list(FILTER headers EXCLUDE REGEX "/${ex_header}$")
  endforeach()
  if(NOT sources)
    # A subsystem whose first source has not landed yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vantelo_compile_options(${name})
endfunction()

# vantelo_tests(LIBS libs...): each tst_*.cpp of the folder is one CTest test,
# run with its own temporary HOME and XDG folders and the offscreen platform.
function(vantelo_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${support})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(${name} PRIVATE
      VANTELO_BIN_DIR="${VANTELO_BIN_DIR}"
      VANTELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VANTELO_SIM_PATH="$<TARGET_FILE:vantelo-sim>")
    vantelo_compile_options(${name})
    add_dependencies(${name} vantelo_data vantelo-sim)
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
