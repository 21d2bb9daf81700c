#if defined(_WIN32) && !defined(_WIN64)
#endif
