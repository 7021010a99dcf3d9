# tests of the window part
kwillo_test(tst_snap SOURCES tst_snap.cpp LIBS ui)
kwillo_test(tst_mainwindow SOURCES tst_mainwindow.cpp e2e_fixture.h LIBS ui)
kwillo_test(tst_namelistview SOURCES tst_namelistview.cpp namelistview_fixture.h LIBS ui)
# With a screen reader's bus, so that Qt sends accessibility events.
kwillo_test(tst_namelistview_access SOURCES tst_namelistview_access.cpp namelistview_fixture.h LIBS ui
  XVFB WRAP with-a11y.sh ENV ASAN_OPTIONS=fast_unwind_on_malloc=0)
# What a screen reader reads of the windows over the bus, and what its presses do.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
kwillo_test(tst_access SOURCES tst_access.cpp e2e_fixture.h LIBS ui Qt6::DBus
  XVFB WRAP with-a11y.sh ENV ASAN_OPTIONS=fast_unwind_on_malloc=0)
kwillo_test(tst_screenshot SOURCES tst_screenshot.cpp LIBS ui XVFB)
kwillo_test(tst_info SOURCES tst_info.cpp LIBS ui)
target_compile_definitions(tst_info PRIVATE KWILLO_BUILD_DIR="${CMAKE_BINARY_DIR}")
kwillo_test(tst_settings_screen SOURCES tst_settings_screen.cpp e2e_fixture.h settings_fixture.h LIBS ui XVFB)
kwillo_test(tst_folders SOURCES tst_folders.cpp LIBS ui)
# The same 1024x768 desktop in points at twice the density: set before the program starts.
kwillo_test(tst_screenshot2x PROGRAM tst_screenshot XVFB ENV QT_SCALE_FACTOR=2 XVFB_SCREEN=2048x1536x24)
kwillo_test(tst_windowsystem SOURCES tst_windowsystem.cpp LIBS ui)
