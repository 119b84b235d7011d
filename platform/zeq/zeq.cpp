// Host core stand-in.
