// Host shell library stand-in.
