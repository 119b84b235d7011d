// Host UI and web library stand-in.
