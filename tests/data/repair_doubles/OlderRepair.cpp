// A stand-in for an older repair library: it has "GET" but not "DEF".

extern "C" __attribute__((visibility("default"))) void GET(unsigned char* buffer, int)
{
    buffer[0] = 0;
}
