// Host base stand-in.
