// Runtime library stand-in: settings stores, folders, switches, translations.
