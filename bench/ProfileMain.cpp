extern "C" int hlvdProfileMain (int argc, char** argv);

int main (int argc, char** argv)
{
    return hlvdProfileMain (argc, argv);
}
