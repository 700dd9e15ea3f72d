namespace brevmoor::airwindows {}
