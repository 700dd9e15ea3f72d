namespace brevmoor::airwindows
{
}
