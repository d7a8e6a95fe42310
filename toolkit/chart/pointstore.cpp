// Placeholder until the point store lands.
