# end-to-end tests of the real main window
