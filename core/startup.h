// The table initialisers of the foundation, in the order start-up must run them: the sliding
// attacks, the seeding of the random generator, the closeness table, then the hash keys (drawn
// from the generator seeded before them).
#pragma once

void initFoundationTables();
