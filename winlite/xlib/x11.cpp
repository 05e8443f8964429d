// Xlib backend (being written).
