#pragma once

/** Keeps the libcurl that this code uses mapped for the rest of the process, also after a
    host unloads the plug-in's module. A stopped transfer may leave libcurl's name-resolver
    thread behind, still running libcurl's code until the system's resolver answers.
    Returns whether libcurl is held; the first call does the work, later calls only answer.
    That work takes the system loader's lock: make the first call on a thread that a module
    unload never waits for (one that starts fetches), never on a fetch's own thread. */
bool keep_curl_loaded();
