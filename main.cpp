/*
 * Hands the command line to Velantoris::Main and returns its exit status.
 */
#include "app/StartUp.h"

int main(int argc, char **argv)
{
    return Velantoris::Main(argc, argv);
}
