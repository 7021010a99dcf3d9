# tests of the widgets part
