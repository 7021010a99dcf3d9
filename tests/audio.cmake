# Tests of the audio library, labelled "audio" (`ctest -L audio`; `make test-tsan` runs them under
# ThreadSanitizer). tst_mp3play plays through a private PulseAudio server (with-pulse.sh).
find_package(Threads REQUIRED)

# Records the null sink's monitor; the audio benchmark uses it too.
add_library(sinkrecorder STATIC sinkrecorder.cpp sinkrecorder.h)
target_include_directories(sinkrecorder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sinkrecorder PUBLIC Threads::Threads)
set_target_properties(sinkrecorder PROPERTIES AUTOMOC OFF)

# Every executable the audio tests run, so that a tree can build those alone.
add_custom_target(audio_tests)

set(audio_env
  "ASAN_OPTIONS=fast_unwind_on_malloc=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/audio-lsan.supp:print_suppressions=0"
  "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/audio-tsan.supp:print_suppressions=0:second_deadlock_stack=1")

function(kwillo_audio_executable name)
  qt_add_executable(${name} ${ARGN} mp3_fixture.h)
  target_link_libraries(${name} PRIVATE Qt6::Test mp3 Threads::Threads)
  target_compile_definitions(${name} PRIVATE KWILLO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_dependencies(audio_tests ${name})
endfunction()

# kwillo_audio_test(NAME COMMAND ... [PULSE]): PULSE runs it beside its own sound server.
function(kwillo_audio_test name)
  cmake_parse_arguments(T "PULSE" "" "COMMAND" ${ARGN})
  if(T_PULSE)
    add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-pulse.sh ${T_COMMAND})
  else()
    add_test(NAME ${name} COMMAND ${T_COMMAND})
  endif()
  # One audio test at a time: their timing bounds assume a machine not busy with another.
  set_tests_properties(${name} PROPERTIES LABELS audio RESOURCE_LOCK kwillo_audio
    ENVIRONMENT "${audio_env}" TIMEOUT 600)
endfunction()

# tst_mp3 decodes files itself, to know how long a play of each is.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123_DECODER REQUIRED IMPORTED_TARGET libmpg123)
kwillo_audio_executable(tst_mp3 tst_mp3.cpp)
target_link_libraries(tst_mp3 PRIVATE PkgConfig::MPG123_DECODER)
kwillo_audio_test(tst_mp3 COMMAND tst_mp3)

# Each case of tst_mp3fresh needs a process in which the library has not been called yet.
kwillo_audio_executable(tst_mp3fresh tst_mp3fresh.cpp)
foreach(case stopBeforeFirstPlayBegan stopBeforeAnyCall)
  kwillo_audio_test(tst_mp3fresh_${case} COMMAND tst_mp3fresh ${case})
endforeach()

kwillo_audio_executable(tst_mp3play tst_mp3play.cpp)
target_link_libraries(tst_mp3play PRIVATE sinkrecorder)
kwillo_audio_test(tst_mp3play PULSE COMMAND $<TARGET_FILE:tst_mp3play>)
