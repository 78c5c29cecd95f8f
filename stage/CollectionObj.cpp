/*
 * Shows or hides a reward by switching its game object.
 */
#include "stage/CollectionObj.h"

void CollectionObj::Hide() { gameObject().SetActive(false); }

void CollectionObj::ClearShow() { gameObject().SetActive(true); }
