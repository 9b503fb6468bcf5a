# The one version of the program: what --version prints, the AppStream
# release, the package and its changelog all read LIBRARY_VERSION.
# It is the project version; a checkout with a tag "v<version>" names the
# commit by `git describe` instead, so a build between two releases says
# how far past the last one it is (0.2+git5.gabc1234). A source tree
# without git, or without tags, keeps the project version.
set(LIBRARY_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} describe --tags --match "v[0-9]*"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE describe_failed ERROR_QUIET)
  # Debian reads a hyphen as the start of a package revision, so the
  # distance and commit join the version with "+git" and dots.
  if(NOT describe_failed AND described MATCHES "^v([0-9][0-9A-Za-z.~]*)(-([0-9]+)-(g[0-9a-f]+))?$")
    set(LIBRARY_VERSION ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
      set(LIBRARY_VERSION "${CMAKE_MATCH_1}+git${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
    endif()
  endif()
endif()
message(STATUS "Songtao Library version ${LIBRARY_VERSION}")
