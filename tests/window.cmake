# tests of the window part
